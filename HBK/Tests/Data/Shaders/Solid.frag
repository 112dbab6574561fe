uniform vec4 DiffuseColor;

void main()
{
    gl_FragColor = DiffuseColor;
}
