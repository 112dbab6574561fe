<Shader VertexShader="a.vert" PixelShader="b.frag">
  <Requirements>
    <NumberOfVertexShaderTextureUnits min="0"/>
    <NumberOfPixelShaderTextureUnits min="4"/>
    <NumberOfCombinedShaderTextureUnits min="0"/>
    <NumberOfVertexShaderUniformFloats min="0"/>
    <NumberOfPixelShaderUniformFloats min="0"/>
    <NumberOfVaryingFloats min="8"/>
    <GLSLVersion major="1" minor="10"/>
    <RenderTarget supported="1"/>
  </Requirements>
</Shader>
