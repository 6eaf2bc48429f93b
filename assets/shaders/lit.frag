in vec3 v_WorldPos;
in vec3 v_Normal;
in vec4 v_Color;
in vec2 v_UV;
in vec3 v_ObjPos;
in vec4 v_ShadowPos;

uniform vec3 u_CameraPos;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientEquator;
uniform vec3 u_AmbientGround;
uniform sampler2DShadow u_ShadowMap;
uniform int u_ShadowOn;
uniform int u_ReceiveShadows;
uniform int u_ShadowKernel;
uniform float u_ShadowStrength;
uniform float u_ShadowBias;
uniform float u_ShadowTexel;
uniform vec3 u_FogParams;  // start, end, on
uniform vec3 u_FogColor;

uniform sampler2D _MainTex;
uniform vec4 _AddColorColor;
uniform vec4 _GlowColor;
uniform float _FullGlowDissolveFade;
uniform float _GlowWidth;
uniform float _GlowIntensity;
uniform float _DissolveScale;
uniform float _Alpha;
uniform float _Smoothness;

out vec4 fragColor;

vec3 Hemisphere(vec3 n) {
  return n.y > 0.0 ? mix(u_AmbientEquator, u_AmbientSky, n.y) : mix(u_AmbientEquator, u_AmbientGround, -n.y);
}

// 1 lit, 0 in shadow; a k x k grid of filtered taps gives soft edges.
float ShadowFactor() {
  if (u_ShadowOn == 0 || u_ReceiveShadows == 0) return 1.0;
  vec3 p = v_ShadowPos.xyz / v_ShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float ref = p.z - u_ShadowBias;
  int k = max(u_ShadowKernel, 1);
  float centre = float(k - 1) * 0.5;
  float sum = 0.0;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      vec2 o = (vec2(float(i), float(j)) - centre) * u_ShadowTexel * 1.5;
      sum += texture(u_ShadowMap, vec3(p.xy + o, ref));
    }
  return sum / float(k * k);
}

void main() {
  vec4 tex = texture(_MainTex, v_UV);
  vec3 base = v_Color.rgb * tex.rgb;
  float alpha = v_Color.a * tex.a;

#ifdef DISSOLVE
  // 1: untouched, 0: gone; between, a glowing band runs along the cut.
  float fade = clamp(_FullGlowDissolveFade, 0.0, 1.0);
  float w = max(_GlowWidth, 0.001);
  float noise = DissolveNoise(v_ObjPos * _DissolveScale);
  float cut = fade * (1.0 + w) - w;
  if (noise > cut) discard;
  float edge = smoothstep(cut - w, cut, noise) * clamp((1.0 - fade) * 20.0, 0.0, 1.0);
#endif

  vec3 n = normalize(v_Normal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = -u_LightDir;
  float ndl = max(dot(n, l), 0.0);
  float shadow = ndl > 0.0 ? ShadowFactor() : 1.0;
  float direct = ndl * mix(1.0, shadow, u_ShadowStrength);
  vec3 v = normalize(u_CameraPos - v_WorldPos);
  vec3 h = normalize(l + v);
  float sheen = pow(max(dot(n, h), 0.0), 48.0) * _Smoothness * direct;
  // A soft rim keeps silhouettes readable against the floor.
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;

  vec3 color = base * (Hemisphere(n) + u_LightColor * direct) + u_LightColor * sheen + Hemisphere(n) * rim;
  color += _AddColorColor.rgb * _AddColorColor.a;

#ifdef DISSOLVE
  color = mix(color, _GlowColor.rgb * _GlowIntensity, edge);
#endif

  float dist = length(v_WorldPos - u_CameraPos);
  float fog = u_FogParams.z * clamp((dist - u_FogParams.x) / max(u_FogParams.y - u_FogParams.x, 0.001), 0.0, 1.0);
  color = mix(color, u_FogColor, fog);

#ifdef TRANSPARENT
  fragColor = vec4(color, alpha * _Alpha);
#else
  fragColor = vec4(color, 1.0);
#endif
}
