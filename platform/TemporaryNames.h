#pragma once
// The names a new entry has while it is made beside its target, and the rules for taking one:
// a name that is taken is passed over for the next, anything else ends the attempts.
#include <cerrno>
#include <string>

namespace vaz {

// Hidden, short (a target's own name may take all of NAME_MAX) and unlikely to be met: a
// per-process random part and a counter, so that threads and processes do not collide.
std::string TemporaryCandidate();

// Calls Make(Name) with fresh temporary names until it answers other than EEXIST (the name is
// taken): 0 with Name the name it took, else the errno it answered (EEXIST when every try met
// a taken name).
template <class F>
int MakeUnderTemporaryName(std::string& Name, F&& Make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Name = TemporaryCandidate();
    const int made = Make(Name);
    if (made != EEXIST) return made;
  }
  return EEXIST;
}

// Makes an entry under a fresh temporary name with Make, then moves it to its name with
// Move(temp); Remove(temp) takes the temporary entry away when the move fails, and also after
// a move when SameFile (the entry may be another name of what the target already is, and a
// rename between two names of one file does nothing at all). 0 or the errno of the step that
// failed.
template <class FMake, class FMove, class FRemove>
int PlaceUnderTemporaryName(FMake&& Make, FMove&& Move, FRemove&& Remove, bool SameFile) {
  std::string temp;
  const int made = MakeUnderTemporaryName(temp, Make);
  if (made != 0) return made;
  const int moved = Move(temp);
  if (moved != 0 || SameFile) Remove(temp);
  return moved;
}

}  // namespace vaz
