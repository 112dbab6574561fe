<Shader VertexShader="REBrick.vert" PixelShader="REShinySteel.frag">
  <Requirements>
    <GLSLVersion major="1" minor="20"/>
    <NumberOfVertexShaderTextureUnits min="3"/>
    <NumberOfPixelShaderTextureUnits min="4"/>
  </Requirements>
</Shader>
