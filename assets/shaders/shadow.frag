in vec3 v_ObjPos;

uniform float _FullGlowDissolveFade;
uniform float _GlowWidth;
uniform float _DissolveScale;

void main() {
  // Dissolved parts cast no shadow (same cut as the lit pass).
  if (_FullGlowDissolveFade < 1.0) {
    float w = max(_GlowWidth, 0.001);
    float cut = clamp(_FullGlowDissolveFade, 0.0, 1.0) * (1.0 + w) - w;
    if (DissolveNoise(v_ObjPos * _DissolveScale) > cut) discard;
  }
}
