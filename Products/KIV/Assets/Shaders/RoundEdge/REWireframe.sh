<Shader VertexShader="REWireframe.vert" PixelShader="REWireframe.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfVertexShaderTextureUnits min="1"/>
  </Requirements>
</Shader>
