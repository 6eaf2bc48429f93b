in vec2 v_UV;

uniform sampler2D u_Scene;
uniform sampler2D u_Bloom;
uniform float u_BloomIntensity;
uniform int u_ToneMapping;
uniform float u_Exposure;
uniform float u_Saturation;
uniform float u_Vignette;

out vec4 fragColor;

vec3 Aces(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }

void main() {
  vec4 scene = texture(u_Scene, v_UV);
  vec3 c = scene.rgb;
  if (u_BloomIntensity > 0.0) c += texture(u_Bloom, v_UV).rgb * u_BloomIntensity;
  c *= u_Exposure;
  if (u_ToneMapping == 1) c = Aces(c * 1.2);
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, u_Saturation);
  if (u_Vignette > 0.0) {
    float d = length(v_UV - 0.5) * 1.41421;
    c *= 1.0 - u_Vignette * smoothstep(0.35, 1.0, d);
  }
  fragColor = vec4(clamp(c, 0.0, 1.0), scene.a);
}
