<Shader VertexShader="Normals.vert" PixelShader="Normals.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <RenderTarget supported="1"/>
  </Requirements>
</Shader>
