<Shader VertexShader="Solid.vert" PixelShader="Broken.frag"/>
