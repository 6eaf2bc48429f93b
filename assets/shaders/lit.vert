layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec2 a_UV;

uniform mat4 u_Model;
uniform mat4 u_NormalMatrix;
uniform mat4 u_ViewProj;
uniform mat4 u_ShadowMatrix;
uniform float u_ShadowNormalBias;
uniform vec4 _Color;

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec4 v_Color;
out vec2 v_UV;
out vec3 v_ObjPos;
out vec4 v_ShadowPos;

void main() {
  vec4 world = u_Model * vec4(a_Position, 1.0);
  vec3 n = dot(a_Normal, a_Normal) > 1e-6 ? normalize(mat3(u_NormalMatrix) * a_Normal) : vec3(0.0, 1.0, 0.0);
  v_WorldPos = world.xyz;
  v_Normal = n;
  v_Color = a_Color * _Color;
  v_UV = a_UV;
  // Object space in metres, so the dissolve pattern sticks to the model whatever its scale.
  v_ObjPos = a_Position * length(u_Model[0].xyz);
  v_ShadowPos = u_ShadowMatrix * vec4(world.xyz + n * u_ShadowNormalBias, 1.0);
  gl_Position = u_ViewProj * world;
}
