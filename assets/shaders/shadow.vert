layout(location = 0) in vec3 a_Position;

uniform mat4 u_Model;
uniform mat4 u_LightMatrix;

out vec3 v_ObjPos;

void main() {
  v_ObjPos = a_Position * length(u_Model[0].xyz);
  gl_Position = u_LightMatrix * u_Model * vec4(a_Position, 1.0);
}
