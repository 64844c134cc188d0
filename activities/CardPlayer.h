// "CheckMultiple": picture cards, each with several questions; the child picks which question of
// the card to hear and answers it on the card's picture, with two tries per question.
#pragma once

#include <string>

#include "PartPlayer.h"

class cMovieClip;

class CardPlayer : public PartPlayer {
 public:
  using PartPlayer::PartPlayer;

  bool fSetUp() override;
  bool fAsk() override;
  Judgement fJudge() override;
  bool fFeedback(const std::string& vState) override;
  bool fEnter(const std::string& vState) override;
  bool fDone() override;
  bool fClick(const Handle& vTarget) override;
  bool fSignal(cObject* vTarget, const std::string& vSignal, const Value& vData) override;
  std::size_t fQuestionCount() const override;

  // The suffix of the card's question being asked, empty between questions.
  const std::string& pCurrQuestion() const { return mCurrQuestion; }

 private:
  cMovieClip& fCard() const;
  cMovieClip& fPicture() const;
  void fGoQuestion();
  void fPlayCardQuestion(const std::string& vSignal);

  std::string mCurrQuestion;
};
