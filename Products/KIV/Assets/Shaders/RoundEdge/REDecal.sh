<Shader VertexShader="REBrick.vert" PixelShader="REDecal.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfVertexShaderTextureUnits min="3"/>
    <NumberOfPixelShaderTextureUnits min="4"/>
  </Requirements>
</Shader>
