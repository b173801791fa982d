// The pass's relay with real threads: what the worker sets reaches the
// window's thread, the question is asked there while the worker waits,
// and the result or the error comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "front/pass_relay.h"
#include "tests/front/fake_front.h"
#include "tests/recording_file_system.h"
#include "tests/temp_dir.h"

namespace zelvo::testing {
namespace {

struct Relayed {
  FakeFront front;  // only its run(): the pump of a window
  std::vector<PassRelay::Progress> shown;
  std::vector<std::thread::id> shown_on;
  std::vector<Shown> asked;
  std::thread::id asked_on;
  Answer answer = Answer::no;

  bool run(const PassRelay::Pass& pass, const PassRelay::Progress& start = {}) {
    PassRelay relay(
        start, pass,
        [this](const PassRelay::Progress& progress) {
          shown.push_back(progress);
          shown_on.push_back(std::this_thread::get_id());
        },
        [this](const std::string& title, const std::string& text) {
          asked.push_back({title, text});
          asked_on = std::this_thread::get_id();
          return answer;
        });
    front.run(relay);
    return relay.finish();
  }
};

TEST(PassRelay, WhatThePassSetsIsShownOnTheWindowsThread) {
  Relayed relayed;
  std::thread::id worker;
  EXPECT_TRUE(relayed.run(
      [&](PassHost& pass) {
        worker = std::this_thread::get_id();
        pass.set_progress_minimum(0);
        pass.set_progress_maximum(9);
        pass.set_progress_position(4);
        pass.draw_text(14, 273, "   51 Saniye Kaldi   ");
        pass.draw_text(20, 20, "");  // draws nothing
        return pass.progress_minimum() == 0;
      },
      {3, 100, 7, "", 0, 0, false}));
  EXPECT_NE(worker, std::this_thread::get_id());
  ASSERT_FALSE(relayed.shown.empty());
  EXPECT_EQ(relayed.shown.back(),
            (PassRelay::Progress{0, 9, 4, "   51 Saniye Kaldi   ", 14, 273, true}));
  for (const std::thread::id on : relayed.shown_on) EXPECT_EQ(on, std::this_thread::get_id());

  // A run of spaces erases the text; what it covered is not shown again.
  EXPECT_TRUE(relayed.run(
      [](PassHost& pass) {
        pass.draw_text(14, 273, " 2 Saat Kaldi   ");
        pass.draw_text(10, 273, std::string(45, ' '));
        return true;
      },
      relayed.shown.back()));
  EXPECT_FALSE(relayed.shown.back().text_shown);
  EXPECT_EQ(relayed.shown.back().position, 4);  // the range and position as they were
  // The minimum read back is the window's until the pass sets it.
  EXPECT_TRUE(relayed.run([](PassHost& pass) { return pass.progress_minimum() == 3; },
                          {3, 100, 7, "", 0, 0, false}));
}

TEST(PassRelay, TheQuestionIsAskedOnTheWindowsThreadWhileTheWorkerWaits) {
  for (const Answer answer : {Answer::yes, Answer::no, Answer::cancel}) {
    Relayed relayed;
    relayed.answer = answer;
    std::atomic<bool> answered{false};
    EXPECT_TRUE(relayed.run([&](PassHost& pass) {
      pass.set_progress_maximum(4);
      const bool right = pass.ask("t", "q", "f") == answer;
      answered = true;
      return right;
    }));
    EXPECT_EQ(relayed.asked, (std::vector<Shown>{{"t", "q"}}));
    EXPECT_EQ(relayed.asked_on, std::this_thread::get_id());
    // Before it asks, the window shows the range the pass set.
    ASSERT_FALSE(relayed.shown.empty());
    EXPECT_TRUE(answered);
  }
}

TEST(PassRelay, AnErrorOfThePassIsThrownOnTheWindowsThread) {
  Relayed relayed;
  try {
    relayed.run([](PassHost&) -> bool { throw IoError(101); });
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 101);
  }
  EXPECT_THROW(relayed.run([](PassHost&) -> bool { throw std::invalid_argument("empty key"); }),
               std::invalid_argument);
  EXPECT_FALSE(relayed.run([](PassHost&) { return false; }));
}

// A read that blocks (here: a slowed one) keeps the worker waiting, not
// the window's thread: it paints, and sees the bar move during the pass.
TEST(PassRelay, TheWindowPaintsWhileAReadBlocks) {
  TempDir dir;
  write_file(dir / "in", random_bytes(6 * 131072));
  RecordingFileSystem files;
  files.fault = [](const std::string& call) -> std::optional<long> {
    if (call.starts_with("read")) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return std::nullopt;
  };
  Relayed relayed;
  EXPECT_TRUE(relayed.run([&](PassHost& pass) {
    PassEnvironment environment;
    environment.file_system = &files;
    return sifrele(pass, dir / "in", dir / "out", "k", environment);
  }));
  int highest = 0;
  for (const PassRelay::Progress& progress : relayed.shown) {
    highest = std::max(highest, progress.position);
  }
  EXPECT_GE(relayed.shown.size(), 3u);
  EXPECT_GT(highest, 0);
  EXPECT_EQ(read_file(dir / "out"), xor_reference(read_file(dir / "in"), "k"));
}

}  // namespace
}  // namespace zelvo::testing
