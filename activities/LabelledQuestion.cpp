// The questions and options of a part or game kept at one frame label per question.
#include "LabelledQuestion.h"

#include <charconv>

#include "Characters.h"
#include "cBase.h"
#include "cMovieClip.h"
#include "cSys.h"

std::vector<std::string> LabelledQuestion::fNumbers(const cMovieClip& vQuestions) {
  // Labels must run on from Question_0 without a gap: with Question_0, Question_1 and Question_3
  // the result is "0" and "1", and without Question_0 it is empty.
  std::vector<std::string> numbers;
  for (int i = 0; vQuestions.fHasLabel("Question_" + std::to_string(i)); ++i)
    numbers.push_back(std::to_string(i));
  return numbers;
}

std::vector<std::string> LabelledQuestion::fAnswerKey(const Handle& vKey) {
  Characters key(vKey.element()->text());
  std::vector<std::string> answers;
  for (int i = 0; i < key.count(); ++i) answers.push_back(key.slice(i, i + 1));
  return answers;
}

bool LabelledQuestion::fIsAnswer(const std::vector<std::string>& vKey, const std::string& vQuestion,
                                 const std::string& vChoice) {
  std::size_t i = 0;
  // The whole string must read as an unsigned number: "2" gives index 2, while "2a", "-1" and an
  // empty string are refused. Without the test of end, "2a" would pass as 2.
  auto [end, ec] = std::from_chars(vQuestion.data(), vQuestion.data() + vQuestion.size(), i);
  if (ec != std::errc() || end != vQuestion.data() + vQuestion.size()) return false;
  return i < vKey.size() && vChoice == vKey[i];
}

bool LabelledQuestion::fMoveTo(cObject* vActivity, cMovieClip& vQuestions, cMovieClip& vOptions,
                               const std::string& vQuestion) {
  const std::string label = "Question_" + vQuestion;
  // One clip in place is not enough: if either stands elsewhere, both are sent to the label.
  if (vQuestions.pCurrentFrame() == vQuestions.fGetLabelFrame(label) &&
      vOptions.pCurrentFrame() == vOptions.fGetLabelFrame(label))
    return true;
  cSys::fStartPlayer(vActivity, cBase::Signal_Delay, vQuestions.pPeer(), label);
  cSys::fStartPlayer(vActivity, "", vOptions.pPeer(), label);
  return false;
}
