#pragma once
// The five records that tune what a hit does to a voxel object. Each voxel object holds one of
// each; the extra objects built from one file share the first object's records.
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace VoxelDestruction {

struct DestructionGeneralSettings {
  float minCollisionMag = 0.35f;   // a hit must be stronger than this to count
  float collisionStrength = 30;    // voxels removed per unit of strength
  float collisionForce = 0.1f;     // impulse given to debris along the hit direction
  bool physicsOnCollision = false; // give the model a rigid body at its first counted hit
  float maxVoxelDistance = 10;     // farthest a removed voxel may lie from the hit, in voxels
  float timeRemoveDestroy = -1;    // above 0: debris is deleted this long after it appears
  int set_layer_fragment = 1;      // layer for fragment pieces; 1 leaves the layer alone
  std::string tag_name_frament = "ragdoll_voxel";
  bool auto_load_fragment = true;  // load pre-cut fragments whatever the destruction mode

  static void DeclareFields(auto& f) {
    using S = DestructionGeneralSettings;
    f("minCollisionMag", &S::minCollisionMag)("collisionStrength", &S::collisionStrength)(
        "collisionForce", &S::collisionForce)("physicsOnCollision", &S::physicsOnCollision)(
        "maxVoxelDistance", &S::maxVoxelDistance)("timeRemoveDestroy", &S::timeRemoveDestroy)(
        "set_layer_fragment", &S::set_layer_fragment)("tag_name_frament", &S::tag_name_frament)(
        "auto_load_fragment", &S::auto_load_fragment);
  }
};

struct DestructionSoundSettings {
  std::vector<std::string> collisionClip{"Destruction1"};  // one is picked at random per hit
  float soundVolumeScale = 100;                             // strength / this = volume factor

  static void DeclareFields(auto& f) {
    f("collisionClip", &DestructionSoundSettings::collisionClip)("soundVolumeScale",
                                                                 &DestructionSoundSettings::soundVolumeScale);
  }
};

// Fragment size when it does not follow the hit strength.
struct DestructionFragmentNRSettings {
  int minFragmentSize = 2;
  int maxFragmentSize = 10;
  bool createVoxelSquare = false;  // cut a box of neighbours instead of a random walk

  static void DeclareFields(auto& f) {
    using S = DestructionFragmentNRSettings;
    f("minFragmentSize", &S::minFragmentSize)("maxFragmentSize", &S::maxFragmentSize)("createVoxelSquare",
                                                                                      &S::createVoxelSquare);
  }
};

// Fragment size relative to the hit strength.
struct DestructionFragmentRSettings {
  float relativeFragmentScale = 0.5f;

  static void DeclareFields(auto& f) { f("relativeFragmentScale", &DestructionFragmentRSettings::relativeFragmentScale); }
};

struct DestructionPreFragmentSettings {
  bool useJobFragmentation = true;  // pick pre-cut fragments with the fragment search job
  float fragSphereRadiusMin = 2;    // their mean is the typical fragment size
  float fragSphereRadiusMax = 5;

  static void DeclareFields(auto& f) {
    using S = DestructionPreFragmentSettings;
    f("useJobFragmentation", &S::useJobFragmentation)("fragSphereRadiusMin", &S::fragSphereRadiusMin)(
        "fragSphereRadiusMax", &S::fragSphereRadiusMax);
  }
};

}  // namespace VoxelDestruction
