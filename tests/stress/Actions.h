// What the stress run's host does, one step at a time. Only a crash, a report or a hang is a failure: any
// call may be refused, since other threads use and free the same sessions.
#pragma once

#include "stress/Scene.h"
#include "stress/Tally.h"

struct Turn
{
    Scene& scene;
    Tally& tally;
    int session;
};

// A few kinds of action. Taken half of the time, they meet one another far more often than by chance.
std::vector<size_t> AnyHabits();

// From a callback of the turn's own session it leaves out what the manual forbids there.
void TakeAnyAction(const Turn& turn, const std::vector<size_t>& habits, bool inOwnCallback);
