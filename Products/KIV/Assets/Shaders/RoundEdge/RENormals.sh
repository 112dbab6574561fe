<Shader VertexShader="RENormals.vert" PixelShader="RENormals.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfVertexShaderTextureUnits min="1"/>
    <RenderTarget supported="1"/>
  </Requirements>
</Shader>
