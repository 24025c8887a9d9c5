/*
 * Runs the whole program in memory and checks that a failure on either file keeps the lines
 * already written and ends the console with that file's message.
 */
#include "placement_run.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_run.h"
#include "placement_program.h"
#include "sample_students.h"

namespace {

using sample_students::ann;
using sample_students::bob;

TEST(PlacementRun, ReadErrorEndsTheRunAndKeepsTheLinesWritten) {
  // The second record breaks off after 10 characters with no line end, so it is never shown and
  // the answer 12C goes unused.
  Memory_run run({ann + "\r\n", bob.substr(0, 10)}, "11B\n12C\n",
                 /*input_fails=*/true);
  EXPECT_EQ(run(placement_program), Run_end::input_failed);
  EXPECT_EQ(run.output(), ann.substr(0, 25) + "11B\r\n");
  EXPECT_TRUE(ends_with(run.console(), "(3char) error in class.dat"));
  EXPECT_EQ(run.console().find("student 2"), std::string::npos);
}

TEST(PlacementRun, WriteErrorEndsTheRunAtOnceAndKeepsTheLinesBefore) {
  // Writes count from 0: Ann's line goes out, Bob's fails after his answer, and the third student
  // is never reached.
  Memory_run run({ann + "\n" + bob + "\n" + ann + "\n"}, "11B\n12C\n13D\n",
                 /*input_fails=*/false, /*failing_write=*/1);
  EXPECT_EQ(run(placement_program), Run_end::output_failed);
  EXPECT_EQ(run.output(), ann.substr(0, 25) + "11B\r\n");
  EXPECT_NE(run.console().find("student 2"), std::string::npos);
  EXPECT_EQ(run.console().find("student 3"), std::string::npos);
  EXPECT_TRUE(ends_with(run.console(), "(3char) error in uclass.dat"));
}

}  // namespace
