<Shader VertexShader="Brick.vert" PixelShader="ShinySteel.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
  </Requirements>
</Shader>
