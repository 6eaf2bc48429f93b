in vec2 v_UV;

uniform mat4 u_InvViewProj;
uniform vec3 u_SkyTop;
uniform vec3 u_SkyHorizon;
uniform vec3 u_SkyBottom;
uniform vec3 u_SunDir;  // towards the sun
uniform vec3 u_SunColor;

out vec4 fragColor;

void main() {
  vec2 ndc = v_UV * 2.0 - 1.0;
  vec4 a = u_InvViewProj * vec4(ndc, -1.0, 1.0);
  vec4 b = u_InvViewProj * vec4(ndc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 color = d.y > 0.0 ? mix(u_SkyHorizon, u_SkyTop, pow(d.y, 0.55)) : mix(u_SkyHorizon, u_SkyBottom, pow(-d.y, 0.45));
  float sun = max(dot(d, u_SunDir), 0.0);
  color += u_SunColor * (pow(sun, 600.0) * 1.2 + pow(sun, 12.0) * 0.10);
  fragColor = vec4(color, 1.0);
}
