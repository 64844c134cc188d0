// A question at a frame label: "mcQuestions" and "mcOptions" hold one label "Question_<i>" per
// question; the true-or-false find and the ball games move both clips there together.
#pragma once

#include <string>
#include <vector>

#include "Handle.h"

class cMovieClip;
class cObject;

class LabelledQuestion {
 public:
  // The question numbers 0, 1, 2 ... while vQuestions has the label "Question_<i>".
  static std::vector<std::string> fNumbers(const cMovieClip& vQuestions);
  // The answer key of the text element vKey, one entry per character as a reader counts them.
  static std::vector<std::string> fAnswerKey(const Handle& vKey);
  // Whether vChoice is the key's answer to question number vQuestion; a question past the end
  // of the key has no right answer.
  static bool fIsAnswer(const std::vector<std::string>& vKey, const std::string& vQuestion,
                        const std::string& vChoice);
  // True when both clips stand at "Question_<vQuestion>". Otherwise both are moved there,
  // vQuestions answering "Delay" to vActivity so that the state is entered again on arrival.
  static bool fMoveTo(cObject* vActivity, cMovieClip& vQuestions, cMovieClip& vOptions,
                      const std::string& vQuestion);
};
