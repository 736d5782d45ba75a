// The music string: what each command queues, and the strings that are a
// caller's fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_game.hpp"

namespace {

using console_detail::ToneEntry;

class MusicPlay : public test::HeadlessGame {};

struct MusicCase {
  const char* text;
  std::vector<ToneEntry> entries;
};

class MusicString : public test::HeadlessGame, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicString, QueuesItsNotes) {
  music_play(GetParam().text);
  EXPECT_EQ(console_detail::tone_log(), GetParam().entries);
}

// Octave-0 divisors C 18078, D 16070, E 14463, F 13559, G 12052, A 10847,
// B 9642; a quarter note at tempo 120 is 1165 div 4 = 291 units.
INSTANTIATE_TEST_SUITE_P(
    Commands, MusicString,
    ::testing::Values(
        MusicCase{"MB ML O1 gfedc",
                  {{6026, 291, 0}, {6779, 291, 0}, {7231, 291, 0}, {8035, 291, 0}, {9039, 291, 0}}},
        // Every letter in either case, at octave 0 and 6.
        MusicCase{"mb ml o0 cdefgab",
                  {{18078, 291, 0},
                   {16070, 291, 0},
                   {14463, 291, 0},
                   {13559, 291, 0},
                   {12052, 291, 0},
                   {10847, 291, 0},
                   {9642, 291, 0}}},
        MusicCase{"MBMLO6CB", {{282, 291, 0}, {150, 291, 0}}},
        // Blanks between commands: space, tab and line feed.
        MusicCase{" MB\tML\nO2 \t\n E ", {{3615, 291, 0}}},
        // Octave 4 at start; normal notes keep 1/8 silent, staccato 1/4.
        MusicCase{"MB C", {{1129, 254, 37}}},
        MusicCase{"MB MS C MN C", {{1129, 218, 73}, {1129, 254, 37}}},
        // Octave steps, lengths, dots, tempo and pauses.
        MusicCase{"MB ML O3 > C < < C", {{1129, 291, 0}, {4519, 291, 0}}},
        MusicCase{"MB ML L8 C C2 C.", {{1129, 145, 0}, {1129, 582, 0}, {1129, 217, 0}}},
        MusicCase{"MB ML C.. C64", {{1129, 509, 0}, {1129, 18, 0}}},
        MusicCase{"MB ML T240 C T32 L1 C", {{1129, 145, 0}, {1129, 4369, 0}}},
        MusicCase{"MB P4 P8.", {{0, 291, 0}, {0, 217, 0}}}, MusicCase{"MB", {}},
        MusicCase{"", {}}));

TEST_F(MusicPlay, MusicSettingsStayFromOneStringToTheNext) {
  music_play("MB ML O1");
  music_play("G");
  music_play("O5 L8");
  music_play("A");
  EXPECT_EQ(console_detail::tone_log(), (std::vector<ToneEntry>{{6026, 291, 0}, {338, 145, 0}}));
}

class MusicFault : public test::HeadlessGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(MusicFault, EndsWithError) {
  try {
    music_play(GetParam());
    FAIL() << "no fault for \"" << GetParam() << "\"";
  } catch (const platform::Fault& f) {
    EXPECT_THAT(f.what(), ::testing::StartsWith("Error"));
  }
}

INSTANTIATE_TEST_SUITE_P(NoMusicCommand, MusicFault,
                         ::testing::Values("X", "MB H", "MB O7 C", "MB O", "MB O-1", "MX", "M",
                                           "MB C#", "MB D-", "MB O0 <", "MB O6 >", "MB T31",
                                           "MB T256", "MB L0", "MB L65", "MB C65", "MB P", "MB N12",
                                           "MB 1", "MB ,", "MB \r", "MB O99999999999"));

TEST_F(MusicPlay, NotesBeforeAFaultAreQueued) {
  EXPECT_THROW(music_play("MB ML C D Q"), platform::Fault);
  EXPECT_EQ(console_detail::tone_log().size(), 2u);
}

}  // namespace
