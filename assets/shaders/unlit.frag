in vec4 v_Color;
in vec2 v_UV;

uniform sampler2D _MainTex;
uniform vec4 _AddColorColor;

out vec4 fragColor;

void main() {
  vec4 c = v_Color * texture(_MainTex, v_UV);
  c.rgb += _AddColorColor.rgb * _AddColorColor.a;
#ifdef TRANSPARENT
  fragColor = c;
#else
  fragColor = vec4(c.rgb, 1.0);
#endif
}
