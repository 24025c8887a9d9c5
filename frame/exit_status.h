// The exit statuses of the programs, as scripts test them.
#ifndef PLATFORM_EXIT_STATUS_H_
#define PLATFORM_EXIT_STATUS_H_

enum Exit_status : int {
  exit_success = 0,  // a normal end, or --help and --version shown
  exit_failure = 1,  // a message shown, or a console that could not be written
  exit_usage = 2,    // a wrong argument
};

#endif  // PLATFORM_EXIT_STATUS_H_
