<Shader VertexShader="ScreenQuad.vert" PixelShader="ssdo.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfPixelShaderTextureUnits min="4"/>
    <RenderTarget supported="1"/>
  </Requirements>
</Shader>
