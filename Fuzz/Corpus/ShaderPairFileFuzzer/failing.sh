<Shader VertexShader="a.vert"><Requirements><GLSLVersion major="1" minor="30"/><Unknown/></Requirements></Shader>
