// The shell's window-system-free logic.
#include "shell/notices.h"
#include "shell/user_questions.h"
