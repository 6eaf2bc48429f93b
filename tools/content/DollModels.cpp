// The dolls' body parts (DollParts.h): one file per part per look ("doll_<look>_<part>.vox"),
// each a single model so the voxel object on a bone loads it whole and finds its fragment file
// at model 0. Front is the file's low y side, which the model child turns to face +Z. Arms
// and legs are symmetric, so one model serves the left and the right bone.
#include "ContentModels.h"
#include "DollParts.h"

namespace {

void Part(Content::Writer& w, const DollParts::Look& look, const DollParts::Part& part) {
  const auto palette = DollParts::Palette(look);
  for (int slot = 1; slot < DollParts::kSlotCount; ++slot) w.SetColor(slot, palette[size_t(slot)]);
  const int m = w.AddModel(part.size, Content::Fill(part.size, [&](int x, int y, int z) { return part.cell(look, x, y, z); }));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, part.size.z / 2}, part.name);
}

// Every part of every look registers like the models written with ORVIK_CONTENT_MODEL, with
// its fragment file cut beside it.
[[maybe_unused]] const bool kRegistered = [] {
  for (const DollParts::Look* look : DollParts::kLooks)
    for (const DollParts::Part& part : DollParts::kParts) {
      Content::ContentModel model{DollParts::ModelFile(*look, part),
                                  [look, &part](Content::Writer& w) { Part(w, *look, part); }};
      model.fragments = Content::FragmentRadii{part.fragMin, part.fragMax};
      Content::Registry().push_back(std::move(model));
    }
  return true;
}();

}  // namespace
