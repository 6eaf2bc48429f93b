in vec2 v_UV;

uniform sampler2D u_Scene;
uniform sampler2D u_Bloom;
uniform float u_BloomIntensity;
uniform int u_ToneMapping;
uniform float u_Exposure;
uniform float u_Saturation;
uniform float u_Vignette;

out vec4 fragColor;

// Leaves everything below the knee as it is and rolls brighter values (glow, bloom, sun) off
// smoothly towards 1. Scaling by the brightest channel keeps the hue: an orange glow stays
// orange instead of turning yellow.
float Shoulder(float x) {
  const float knee = 0.75;
  return x <= knee ? x : knee + (1.0 - knee) * (1.0 - exp(-(x - knee) / (1.0 - knee)));
}
vec3 ToneMap(vec3 c) {
  float m = max(c.r, max(c.g, c.b));
  return m > 0.0 ? c * (Shoulder(m) / m) : c;
}

void main() {
  vec4 scene = texture(u_Scene, v_UV);
  vec3 c = scene.rgb;
  if (u_BloomIntensity > 0.0) c += texture(u_Bloom, v_UV).rgb * u_BloomIntensity;
  c *= u_Exposure;
  if (u_ToneMapping == 1) c = ToneMap(c);
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, u_Saturation);
  if (u_Vignette > 0.0) {
    float d = length(v_UV - 0.5) * 1.41421;
    c *= 1.0 - u_Vignette * smoothstep(0.35, 1.0, d);
  }
  // Without tone mapping, over-bright colours are scaled back rather than clipped per channel.
  float peak = max(c.r, max(c.g, c.b));
  if (peak > 1.0) c /= peak;
  fragColor = vec4(max(c, 0.0), scene.a);
}
