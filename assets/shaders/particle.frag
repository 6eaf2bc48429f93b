in vec4 v_Color;
in vec2 v_UV;

uniform sampler2D _MainTex;

out vec4 fragColor;

void main() {
  // Round soft sprites unless the material brings its own texture (white by default).
  float d = length(v_UV * 2.0 - 1.0);
  float mask = 1.0 - smoothstep(0.55, 1.0, d);
  vec4 c = v_Color * texture(_MainTex, v_UV);
  fragColor = vec4(c.rgb, c.a * mask);
}
