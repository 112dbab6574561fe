<Shader VertexShader="Brick.vert" PixelShader="ShinyPlastic.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
  </Requirements>
</Shader>
