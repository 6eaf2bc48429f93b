/*
 * Checks the shipped sound assets and the way an audio source gets them from data. The first test
 * loads each listed clip and holds it to limits on channels, rate, length, peak level and edge
 * samples. The second builds an AudioSource through the component registry, reads its fields from
 * JSON, writes them back and then tries a clip that does not exist. It changes the shared world
 * and mixer groups, so it clears both at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

using namespace Engine;

// The synthesised sounds the game plays, as committed under assets/sounds.
TEST(GameSounds, EveryEffectIsAShortAudibleMonoClip) {
  struct Case { const char* name; bool loops; };
  const Case cases[] = {
      {"button_click", false}, {"button_play", false}, {"doll_hit", false},     {"doll_drop", false},
      {"blade_swing", false},  {"pick_up", false},     {"gunshot", false},      {"shotgun", false},
      {"flame_loop", true},    {"acid_spray", false},  {"bow", false},          {"explosion", false},
      {"countdown_tick", false}, {"electric_zap", false}, {"thunder", false},   {"Destruction1", false},
      {"Destruction2", false}, {"Destruction3", false}, {"Destruction4", false}, {"music_bg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = AudioClip::Load(std::string("sounds/") + c.name);
    // Fatal, because the lines below dereference the clip.
    ASSERT_TRUE(clip);
    const WavFile& w = clip->data();
    EXPECT_EQ(w.channels, 1);
    EXPECT_TRUE(w.sampleRate == 22050 || w.sampleRate == 44100);
    EXPECT_GT(clip->length(), 0.04f);
    EXPECT_LT(clip->length(), 15.0f);
    EXPECT_GT(w.Peak(), 0.3);
    EXPECT_LT(w.Peak(), 0.99);  // no clipping
    // Nothing starts or ends on a click; loops join without a step.
    const double first = w.samples.front() / 32768.0, last = w.samples.back() / 32768.0;
    if (c.loops) {
      // A loop may start away from zero, since what matters is the jump from last sample to first:
      // 0.05 of full scale is about 1638 sample steps.
      EXPECT_LT(std::abs(first - last), 0.05);
    } else {
      // A one-shot meets silence at both ends, so each end must itself be near zero, within about
      // 655 sample steps.
      EXPECT_LT(std::abs(first), 0.02);
      EXPECT_LT(std::abs(last), 0.02);
    }
  }
}

// Templates and scenes name clips by asset path and groups by name.
TEST(GameSounds, SourcesLoadTheirClipAndGroupFromFields) {
  World::Get().Reset();
  const ComponentType* type = ComponentRegistry::Find("AudioSource");
  ASSERT_TRUE(type);
  auto* o = GameObject::Create("gun");
  // The component is created by its registered name, so the static_cast relies on that name
  // standing for AudioSource.
  auto* s = static_cast<AudioSource*>(o->AddComponent(type->create()));
  FieldReadContext ctx;
  ctx.file = "test";
  const Json fields = Json::parse(R"({"clip": "sounds/gunshot", "outputAudioMixerGroup": "SFX", "volume": 0.7,
                                      "spatialBlend": 1, "maxDistance": 30})");
  // A returned value is an error message, so a false result means success.
  ASSERT_FALSE(ReadComponentFields(*s, fields, ctx));
  ASSERT_TRUE(s->clip);
  EXPECT_NEAR(s->clip->length(), 0.6f, 0.01f);
  EXPECT_EQ(s->outputAudioMixerGroup, AudioMixerGroup::Find("SFX"));
  const Json back = WriteComponentFields(*s);
  // The path was read without an extension but is written back with one.
  EXPECT_EQ(back["clip"], "sounds/gunshot.wav");
  EXPECT_EQ(back["outputAudioMixerGroup"], "SFX");

  const auto err = ReadComponentFields(*s, Json::parse(R"({"clip": "sounds/none"})"), ctx);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("no audio clip \"sounds/none\""), std::string::npos);
  World::Get().Reset();
  AudioMixerGroup::ClearAll();
}
