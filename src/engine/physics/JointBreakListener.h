#pragma once

namespace Engine {

class Joint;

// Components on a joint's object that also derive from this hear when the joint breaks
// (just before the joint is removed).
class JointBreakListener {
 public:
  virtual ~JointBreakListener() = default;
  virtual void OnJointBreak(float breakForce, Joint& joint) = 0;
};

}  // namespace Engine
