// The exit statuses of the programs, as scripts test them.
#ifndef FRAME_EXIT_STATUS_H_
#define FRAME_EXIT_STATUS_H_

enum Exit_status : int {
  exit_success = 0,  // a normal end, or --help and --version shown
  exit_failure = 1,  // a message shown, or a console that could not be written
  exit_usage = 2,    // a wrong argument
};

#endif  // FRAME_EXIT_STATUS_H_
