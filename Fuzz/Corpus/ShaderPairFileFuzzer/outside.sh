<Shader VertexShader="../a.vert" PixelShader="/b.frag"/>
