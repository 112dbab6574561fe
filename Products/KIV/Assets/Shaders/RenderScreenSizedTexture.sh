<Shader VertexShader="ScreenQuad.vert" PixelShader="RenderScreenSizedTexture.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <RenderTarget supported="1"/>
  </Requirements>
</Shader>
