void main()
{
    gl_FragColor = undefinedColour;
}
