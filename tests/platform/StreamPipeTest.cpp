// The pipe between two threads: everything written arrives in order through a buffer far
// smaller than the data, and whichever end fails or goes away, the other wakes and fails
// instead of waiting for ever.
#include <gtest/gtest.h>

#include <thread>

#include <vazarchive/platform/Errors.h>
#include "StreamPipe.h"

namespace vaz {
namespace {

std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 131 % 251);
  return text;
}

TEST(StreamPipe, CarriesTheDataInOrderThroughASmallBuffer) {
  auto pipe = std::make_shared<TStreamPipe>(1000);
  const std::string sent = Pattern(300000);
  std::unique_ptr<TStream> reader = TStreamPipe::ReadEnd(pipe, 12345);
  std::thread writer([&] {
    std::unique_ptr<TStream> end = TStreamPipe::WriteEnd(pipe);
    for (size_t at = 0; at < sent.size(); at += 777)
      end->WriteBuffer(sent.data() + at, static_cast<int32_t>(std::min<size_t>(777, sent.size() - at)));
    EXPECT_EQ(end->Position(), static_cast<int64_t>(sent.size()));
    end->SetSize(end->Position());  // what a writer does when it is done
    pipe->CloseWriting();
  });
  EXPECT_EQ(reader->GetSize(), 12345);
  std::string received;
  char block[4096];
  for (int32_t n; (n = reader->Read(block, sizeof block)) > 0;) received.append(block, n);
  writer.join();
  EXPECT_TRUE(received == sent);
  EXPECT_EQ(reader->Position(), static_cast<int64_t>(sent.size()));
  EXPECT_THROW(reader->Seek(0, TSeekOrigin::soBeginning), EStreamError);
}

// A waiting writer is woken only once a part of the pipe is free, a waiting reader as soon as
// anything came: reads and writes of every size against each other, smaller and larger than
// the pipe and than the part a writer waits for, still carry everything in order.
TEST(StreamPipe, ReadsAndWritesOfEverySizeMeet) {
  const struct {
    size_t Capacity, Write, Read;
  } cases[] = {{1000, 1, 1}, {1000, 999, 1}, {1000, 5000, 3}, {1000, 7, 5000}, {3, 2, 1}, {1, 5, 5}, {4096, 512, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Capacity) + " " + std::to_string(c.Write) + " " + std::to_string(c.Read));
    auto pipe = std::make_shared<TStreamPipe>(c.Capacity);
    const std::string sent = Pattern(4000);
    std::unique_ptr<TStream> reader = TStreamPipe::ReadEnd(pipe, 0);
    std::thread writer([&] {
      std::unique_ptr<TStream> end = TStreamPipe::WriteEnd(pipe);
      for (size_t at = 0; at < sent.size(); at += c.Write)
        end->WriteBuffer(sent.data() + at, static_cast<int32_t>(std::min(c.Write, sent.size() - at)));
      pipe->CloseWriting();
    });
    std::string received, block(c.Read, '\0');
    for (int32_t n; (n = reader->Read(block.data(), static_cast<int32_t>(c.Read))) > 0;) received.append(block, 0, n);
    writer.join();
    EXPECT_TRUE(received == sent);
  }
}

// One end fails or is freed while the other waits on it (or comes later).
struct TEndingCase {
  const char* Name;
  bool ReaderWaits;  // else the writer waits, for room
  bool Fails;        // else the end closes in order
};

const TEndingCase kEndings[] = {
    {"WriterFails", true, true},
    {"WriterFreedUnfinished", true, false},
    {"ReaderGoes", false, false},
};

class StreamPipeEnding : public ::testing::TestWithParam<TEndingCase> {};

TEST_P(StreamPipeEnding, TheWaitingEndWakesAndFails) {
  auto pipe = std::make_shared<TStreamPipe>(64);
  std::unique_ptr<TStream> reader = TStreamPipe::ReadEnd(pipe, 0);
  std::unique_ptr<TStream> writer = TStreamPipe::WriteEnd(pipe);
  const std::string data = Pattern(64);
  if (GetParam().ReaderWaits) {
    std::thread other([&] {
      std::this_thread::yield();
      if (GetParam().Fails)
        pipe->FailWriting();
      else
        writer.reset();
    });
    char c;
    EXPECT_THROW(reader->Read(&c, 1), EStreamError);
    other.join();
    EXPECT_TRUE(pipe->WriterFailedFirst());
  } else {
    writer->WriteBuffer(data.data(), 64);  // full now
    std::thread other([&] { reader.reset(); });
    EXPECT_THROW(writer->WriteBuffer(data.data(), 1), EStreamError);
    other.join();
    pipe->FailWriting();
    EXPECT_FALSE(pipe->WriterFailedFirst());
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, StreamPipeEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz
