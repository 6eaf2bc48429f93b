in vec2 v_UV;

uniform sampler2D u_Source;
uniform vec2 u_TexelSize;
uniform float u_Threshold;

out vec4 fragColor;

void main() {
  vec3 c = texture(u_Source, v_UV + u_TexelSize * vec2(-1.0, -1.0)).rgb;
  c += texture(u_Source, v_UV + u_TexelSize * vec2(1.0, -1.0)).rgb;
  c += texture(u_Source, v_UV + u_TexelSize * vec2(-1.0, 1.0)).rgb;
  c += texture(u_Source, v_UV + u_TexelSize * vec2(1.0, 1.0)).rgb;
  c *= 0.25;
  float bright = max(c.r, max(c.g, c.b));
  float soft = clamp(bright - u_Threshold + 0.1, 0.0, 0.2);
  soft = soft * soft * 5.0 / 4.0;
  float contribution = max(soft, bright - u_Threshold) / max(bright, 1e-4);
  fragColor = vec4(c * contribution, 1.0);
}
