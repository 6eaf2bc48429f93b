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
// smoothly towards white, so the toy colours keep their look.
vec3 ToneMap(vec3 x) {
  const float knee = 0.75;
  vec3 over = max(x - knee, 0.0);
  return min(x, vec3(knee)) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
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
  fragColor = vec4(clamp(c, 0.0, 1.0), scene.a);
}
