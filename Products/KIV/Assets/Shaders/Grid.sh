<Shader VertexShader="Grid.vert" PixelShader="Grid.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
  </Requirements>
</Shader>
