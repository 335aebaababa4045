// What a finished task means for the user, as one table: the message or
// question it calls for. Pure: the same task code and result always mean the
// same. (What a task leaves of the changes the mouse has not received is the
// store's to say: it keeps them marked.)
#pragma once

#include "worker/worker_observer.h"

// What the user is told.
enum class Say {
    Nothing,
    Message,          // `title` and `text`
    Question,         // `title` and `text`; yes runs the same task again
    DatabaseProblem,  // what is wrong with the database; `text` names the file
                      // instead when the database is open (it could not keep a read)
};

struct Completion {
    Say say = Say::Nothing;
    int title = 0;
    int text = 0;
};

// `mouse_offline`: the receiver is there but its mouse does not answer, so a
// failure says so instead of asking to try again at once.
Completion CompletionOf(int code, TaskResult result, bool mouse_offline = false);
