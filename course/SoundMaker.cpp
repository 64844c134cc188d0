// Speech is synthesised to WAV one text a process (espeak-ng is quick), and the WAV files are
// encoded to MP3 forty to an ffmpeg process, since starting ffmpeg costs more than encoding.
#include "SoundMaker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The tone source, the resampling of a jingle's voice and the loop length of the music all count
// on this rate. Mp3Options repeats it as text, so change the two together.
constexpr int SampleRate = 22050;
constexpr const char* Mp3Options[] = {"-ac", "1", "-ar", "22050", "-b:a", "48k"};

void addMp3Options(ProcessRunner::Command& vCommand) {
  for (const char* o : Mp3Options) vCommand.push_back(o);
}

// Four fixed decimals, used both in the ffmpeg expressions and in the cache recipes: values that
// differ by less than that give the same recipe.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// ffmpeg with one input: the tone vExpression for vLength seconds.
ProcessRunner::Command toneCommand(const std::string& vExpression, double vLength) {
  return {
      "ffmpeg",
      "-nostdin",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      "aevalsrc='" + vExpression + "':s=" + std::to_string(SampleRate) + ":d=" + number(vLength)};
}

}  // namespace

// Stands in the recipe of every speech and jingle, so that another voice, speed or pitch asks for
// another path. The word gap given to espeak-ng in make() is not part of it.
std::string SoundMaker::voiceRecipe() const {
  return "speech|" + mVoice.name + "|" + std::to_string(mVoice.speed) + "|" +
         std::to_string(mVoice.pitch) + "|";
}

std::string SoundMaker::speech(const std::string& vText) {
  std::string mp3 = mCache.pathFor(voiceRecipe() + vText, ".mp3");
  if (!mSpeech.count(mp3)) mSpeech[mp3] = {vText, mCache.pathFor(voiceRecipe() + vText, ".wav")};
  return mp3;
}

// A tone per note with a soft attack and a decay, so that repeated notes are heard apart.
std::string SoundMaker::toneExpression(const Tune& vTune, double vOctave) const {
  std::string freq = "0";
  // Builds the nested ifs from the last note inwards, so that the first note ends up outermost.
  // Notes 440 and 0 at a beat of 0.15 give if(lt(t,0.1500),440.0000,if(lt(t,0.3000),0.0000,0)).
  // The test comes before the decrement, so the unsigned index does not wrap; no notes at all
  // leave "0", which is silence.
  for (std::size_t i = vTune.notes.size(); i-- > 0;) {
    double f = vTune.notes[i] * vOctave;
    freq = "if(lt(t," + number(vTune.beat * static_cast<double>(i + 1)) + ")," + number(f) + "," +
           freq + ")";
  }
  // Time since the current note began. The attack reaches full volume after 1/60 second, and the
  // decay falls to exp(-0.75), about 0.47, by the end of a note at any tempo. The beat must be
  // above zero, as it divides here.
  std::string phase = "mod(t," + number(vTune.beat) + ")";
  return number(vTune.volume) + "*sin(2*PI*t*(" + freq + "))*min(1," + phase + "*60)*exp(-" +
         number(3.0 / vTune.beat) + "*" + phase + "/4)";
}

std::string SoundMaker::jingle(const Tune& vTune, const std::string& vText) {
  std::string tone = toneExpression(vTune, 1);
  // Past the last note the frequency is 0, so the extra 0.1 second is a silent gap before the
  // voice.
  double length = vTune.beat * static_cast<double>(vTune.notes.size()) + 0.1;
  std::string recipe = "jingle|" + tone + "|" + number(length) + "|" + voiceRecipe() + vText;
  std::string mp3 = mCache.pathFor(recipe, ".mp3");
  if (mTones.count(mp3)) return mp3;
  ProcessRunner::Command c = toneCommand(tone, length);
  if (vText.empty()) {
    addMp3Options(c);
  } else {
    // Registers the text as speech too, so that make() has its MP3 ready before this command reads
    // it.
    std::string spoken = speech(vText);
    // concat needs both inputs in one format, so the voice is brought to the tone's rate and to
    // mono first.
    c.insert(c.end(), {"-i", spoken, "-filter_complex",
                       "[1:a]aresample=" + std::to_string(SampleRate) +
                           ",aformat=channel_layouts=mono[s];[0:a][s]concat=n=2:v=0:a=1[out]",
                       "-map", "[out]"});
    addMp3Options(c);
  }
  c.push_back(FileCache::partOf(mp3));
  mTones[mp3] = c;
  return mp3;
}

std::string SoundMaker::music(const Tune& vTune, int vRepeat) {
  std::string melody = toneExpression(vTune, 1);
  Tune low = vTune;
  low.volume = vTune.volume * 0.5;
  std::string bass = toneExpression(low, 0.5);
  // No silent tail here, unlike in jingle(), so that each repeat starts on the beat.
  double length = vTune.beat * static_cast<double>(vTune.notes.size());
  std::string recipe = "music|" + melody + "|" + bass + "|" + std::to_string(vRepeat);
  std::string mp3 = mCache.pathFor(recipe, ".mp3");
  if (mTones.count(mp3)) return mp3;
  ProcessRunner::Command c = toneCommand(melody + "+" + bass, length);
  // aloop counts the repeats after the first playing, hence vRepeat - 1; vRepeat must be at least
  // 1, since -1 means endless. The size is in samples: 8 notes of 0.5 second make 4 seconds, or
  // 88200.
  c.insert(c.end(), {"-af", "aloop=loop=" + std::to_string(vRepeat - 1) +
                                ":size=" + std::to_string(static_cast<int>(length * SampleRate))});
  addMp3Options(c);
  c.push_back(FileCache::partOf(mp3));
  mTones[mp3] = c;
  return mp3;
}

int SoundMaker::make(const ProcessRunner& vRunner) {
  int made = 0;
  // 1. Speech to WAV.
  std::vector<ProcessRunner::Command> synth;
  std::vector<std::pair<std::string, std::string>> encode;  // wav, mp3
  for (const auto& [mp3, s] : mSpeech) {
    if (FileCache::has(mp3)) continue;
    std::string txt = s.wav + ".txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // espeak-ng opens it.
    std::ofstream(txt, std::ios::binary) << s.text;
    synth.push_back({"espeak-ng", "-v", mVoice.name, "-s", std::to_string(mVoice.speed), "-p",
                     std::to_string(mVoice.pitch), "-g", "4", "-w", s.wav, "-f", txt});
    encode.push_back({s.wav, mp3});
  }
  vRunner.runAll(synth);
  // 2. WAV to MP3, forty to a process, with a little silence before the voice.
  std::vector<ProcessRunner::Command> batches;
  for (std::size_t i = 0; i < encode.size(); i += 40) {
    ProcessRunner::Command c = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    std::size_t end = std::min(encode.size(), i + 40);
    // All inputs come before the outputs. Input numbers start again at 0 in each process, hence j
    // - i below, and each output needs its own options, as ffmpeg applies them to the next file
    // only.
    for (std::size_t j = i; j < end; ++j) c.insert(c.end(), {"-i", encode[j].first});
    for (std::size_t j = i; j < end; ++j) {
      c.insert(c.end(), {"-map", std::to_string(j - i) + ":a", "-af", "adelay=120"});
      addMp3Options(c);
      c.push_back(FileCache::partOf(encode[j].second));
    }
    batches.push_back(c);
  }
  vRunner.runAll(batches);
  // The commits come before step 3, because the jingle commands read the speech under its final
  // name.
  for (const auto& [wav, mp3] : encode) {
    FileCache::commit(mp3);
    std::error_code ec;
    fs::remove(wav, ec);
    fs::remove(wav + ".txt", ec);
    ++made;
  }
  // 3. Jingles and music, once the speech they hold exists.
  std::vector<ProcessRunner::Command> tones;
  std::vector<std::string> toneFiles;
  for (const auto& [mp3, c] : mTones) {
    if (FileCache::has(mp3)) continue;
    tones.push_back(c);
    toneFiles.push_back(mp3);
  }
  vRunner.runAll(tones);
  for (const auto& mp3 : toneFiles) {
    FileCache::commit(mp3);
    ++made;
  }
  return made;
}
