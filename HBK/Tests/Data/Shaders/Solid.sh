<Shader VertexShader="Solid.vert" PixelShader="Solid.frag">
  <Requirements>
    <GLSLVersion major="1" minor="10"/>
    <NumberOfPixelShaderTextureUnits min="1"/>
  </Requirements>
</Shader>
