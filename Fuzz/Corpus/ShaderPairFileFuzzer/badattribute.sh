<Shader VertexShader="a.vert" PixelShader="missing.frag"><Requirements><RenderTarget supported="x"/><GLSLVersion major="1"/></Requirements></Shader>
