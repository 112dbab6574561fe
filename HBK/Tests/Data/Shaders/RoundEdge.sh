<Shader VertexShader="RoundEdge.vert" PixelShader="RoundEdge.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfVertexShaderTextureUnits min="3"/>
  </Requirements>
</Shader>
