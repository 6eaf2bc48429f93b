uniform float u_Depth;  // the sky draws at the far plane, behind everything

out vec2 v_UV;

// One triangle covering the screen, no vertex buffer needed.
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_UV = p;
  gl_Position = vec4(p * 2.0 - 1.0, u_Depth, 1.0);
}
