<Shader VertexShader="ScreenQuad.vert" PixelShader="ssao.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfPixelShaderTextureUnits min="3"/>
    <RenderTarget supported="1"/>
  </Requirements>
</Shader>
