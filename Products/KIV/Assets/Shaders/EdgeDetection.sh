<Shader VertexShader="ScreenQuad.vert" PixelShader="EdgeDetection.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfPixelShaderTextureUnits min="2"/>
    <RenderTarget supported="1"/>
  </Requirements>
</Shader>
