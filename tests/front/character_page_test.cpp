// The page captions and the character boxes with their counters.
#include <gtest/gtest.h>

#include <vector>

#include "front/main_window.h"
#include "tests/front/fake_front.h"

namespace zelvo::testing {
namespace {

TEST(CharacterPage, TheCaptionFollowsThePageChosen) {
  struct Row {
    const char* what;
    std::vector<int> pages;  // chosen in order, from the start page
    const char* caption;
  };
  const Row rows[] = {
      {"start", {}, "Sifrele"},
      {"1 to 2", {2}, "Sifrele"},
      {"2 to 1", {2, 1}, " Çevir "},
      {"0 to 1", {0, 1}, " Çevir "},
      {"1 to 0", {2, 1, 0}, "Sifrele"},
      {"2 to 0", {2, 1, 2, 0}, "Sifrele"},
      {"1 to 2 keeps Çevir", {0, 1, 2}, " Çevir "},
      {"the page shown again: no change", {0, 1, 1}, " Çevir "},
  };
  for (const Row& row : rows) {
    FakeFront front;
    MainWindow window(front, "zelvo-encoder");
    for (const int page : row.pages) window.page_chosen(page);
    EXPECT_EQ(window.view().action_caption, row.caption) << row.what;
  }
}

// Each character typed first puts a space in front of what the box holds
// (the box then takes the key at the start); the counter shows half the
// length plus one, halves rounded to even. The other box is left alone.
TEST(CharacterPage, EachCharacterPutsASpaceInFrontAndCounts) {
  struct Step {
    const char* before;  // the box's text when the key comes
    const char* after;   // what the model puts there
    const char* count;
  };
  const Step steps[] = {{"", " ", "1"},
                        {"a ", " a ", "2"},
                        {"b a ", " b a ", "3"},
                        {" c b a ", "  c b a ", "4"},
                        {"d  c b a ", " d  c b a ", "6"},
                        {"ı", " ı", "2"},                                 // one UTF-16 unit
                        {"\xf0\x9f\x94\x91", " \xf0\x9f\x94\x91", "2"}};  // two units
  for (const auto& [box, count, other] :
       {std::tuple{Box::old_characters, &View::old_count, &View::new_count},
        std::tuple{Box::new_characters, &View::new_count, &View::old_count}}) {
    FakeFront front;
    MainWindow window(front, "zelvo-encoder");
    for (const Step& step : steps) {
      front.boxes[box] = step.before;
      window.character_typed(box);
      EXPECT_EQ(front.boxes[box], step.after);
      EXPECT_EQ(front.drawn.*count, step.count) << step.before;
      EXPECT_EQ(front.drawn.*other, "0");
    }
  }
}

}  // namespace
}  // namespace zelvo::testing
