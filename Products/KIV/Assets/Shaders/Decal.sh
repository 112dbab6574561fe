<Shader VertexShader="Brick.vert" PixelShader="Decal.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
  </Requirements>
</Shader>
