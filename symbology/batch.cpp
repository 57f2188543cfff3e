#include "symbology/batch.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/error_message.hpp"
#include "symbology/registry.hpp"
#include "symbology/verified_output.hpp"
#include "writer/file_output.hpp"

namespace zebrant {

namespace {

// Work handed from one thread to others: codes from the reading thread to the
// workers, finished files from the workers to the thread that writes them.
// Bounded, so that no side runs far ahead and memory stays flat. A taker takes
// all that waits, up to a limit: waking a thread costs this kind of machine
// more than making a small file (one item at a time, a batch of small SVG
// files made ten futex calls a file), while an item that comes alone is
// still taken at once.
template <typename Item>
class HandOverQueue {
 public:
  explicit HandOverQueue(std::size_t capacity) : capacity_(capacity) {}

  void push(Item item) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return items_.size() < capacity_; });
    items_.push_back(std::move(item));
    ready_.notify_one();
  }

  // No more items will come; waiting takers end.
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  // At least one item and at most `most`; none once closed and empty.
  std::vector<Item> pop_up_to(std::size_t most) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !items_.empty() || closed_; });
    std::vector<Item> taken;
    while (!items_.empty() && taken.size() < most) {
      taken.push_back(std::move(items_.front()));
      items_.pop_front();
    }
    room_.notify_one();
    return taken;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Item> items_;
  std::size_t capacity_;
  bool closed_ = false;
};

// A code's file, made and waiting to be written.
struct FinishedFile {
  BatchCode code;
  BaseWriter::OutputFile file;
};

// Counts the outcomes and passes them on, one at a time.
class Reporter {
 public:
  explicit Reporter(const BatchEvents& events) : events_(events) {}

  void saved(const BatchCode& code, const std::string& file) {
    const std::lock_guard lock(mutex_);
    ++result_.saved;
    if (events_.saved) events_.saved(code, file);
  }
  void failed(const BatchCode& code, const std::string& message) {
    const std::lock_guard lock(mutex_);
    ++result_.failed;
    if (events_.failed) events_.failed(code, message);
  }
  BatchResult result() {
    const std::lock_guard lock(mutex_);
    return result_;
  }

 private:
  const BatchEvents& events_;
  std::mutex mutex_;
  BatchResult result_;
};

std::shared_ptr<BaseWriter> new_writer(const BatchSettings& settings) {
  std::shared_ptr<BaseWriter> writer =
      settings.make_writer ? settings.make_writer() : Barcode::default_writer();
  if (!writer) throw std::invalid_argument("The batch's writer maker gave no writer.");
  return writer;
}

// The symbol refers to the worker's writer without owning it.
std::shared_ptr<BaseWriter> borrowed(BaseWriter& writer) { return {std::shared_ptr<BaseWriter>{}, &writer}; }

// The code's symbol with the batch's barcode and constructor options.
std::unique_ptr<Barcode> batch_symbol(const BatchCode& code, BaseWriter& writer,
                                      const BatchSettings& settings) {
  return get_class(settings.barcode)(code.code, borrowed(writer), settings.constructor_options);
}

// Runs `work` for `code`; its failure is reported, never thrown.
template <typename Work>
void reporting_failure(const BatchCode& code, Reporter& reporter, Work&& work) {
  try {
    work();
  } catch (const std::exception& error) {
    reporter.failed(code, message_of(error));
  } catch (...) {
    reporter.failed(code, "Unexpected error.");
  }
}

// One code through to its file.
void make_and_report(const BatchCode& code, const BatchNamer& name, BaseWriter& writer,
                     const BatchSettings& settings, Reporter& reporter) {
  reporting_failure(code, reporter,
                    [&] { reporter.saved(code, make_batch_file(code, name(code), writer, settings)); });
}

// One code made into its file's bytes, added to `files` to be written; a
// writer that cannot give them (or a verified batch) saves the file itself.
void make_for_writing(BatchCode code, const BatchNamer& name, BaseWriter& writer,
                      const BatchSettings& settings, Reporter& reporter, std::vector<FinishedFile>& files) {
  reporting_failure(code, reporter, [&] {
    const std::string output = name(code);
    if (settings.verify) {
      reporter.saved(code, make_batch_file(code, output, writer, settings));
      return;
    }
    const RenderOutput rendered = batch_symbol(code, writer, settings)->render(settings.writer_options);
    std::optional<BaseWriter::OutputFile> file = writer.rendered_file(output, rendered);
    if (!file) {
      reporter.saved(code, writer.save(output, rendered));
      return;
    }
    files.push_back(FinishedFile{std::move(code), std::move(*file)});
  });
}

}  // namespace

std::string make_batch_file(const BatchCode& code, const std::string& output, BaseWriter& writer,
                            const BatchSettings& settings) {
  if (settings.verify) {
    return generate_verified(settings.barcode, code.code, borrowed(writer), output, settings.writer_options,
                             std::nullopt, settings.constructor_options);
  }
  return batch_symbol(code, writer, settings)->save(output, settings.writer_options);
}

BatchResult generate_batch(const BatchSource& next, const BatchNamer& name, const BatchSettings& settings,
                           const BatchEvents& events) {
  get_class(settings.barcode);  // an unknown name fails before any work
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned jobs = settings.jobs == 0 ? cores : settings.jobs;
  Reporter reporter(events);

  if (jobs == 1) {  // no threads: the codes are made as they are read
    const std::shared_ptr<BaseWriter> writer = new_writer(settings);
    while (std::optional<BatchCode> code = next()) make_and_report(*code, name, *writer, settings, reporter);
    return reporter.result();
  }

  // Every writer is made before any thread starts, so that a failing maker
  // stops the batch before anything is written.
  std::vector<std::shared_ptr<BaseWriter>> writers;
  for (unsigned i = 0; i < jobs; ++i) writers.push_back(new_writer(settings));
  // The files are written by one thread: threads that create files in one
  // folder at once wait on each other in the system.
  constexpr std::size_t kAtATime = 32;
  HandOverQueue<BatchCode> queue(2 * kAtATime * jobs);
  HandOverQueue<FinishedFile> files(2 * kAtATime * jobs);
  std::jthread file_writer([&] {
    AtomicFileWriter output;
    for (std::vector<FinishedFile> finished; !(finished = files.pop_up_to(kAtATime)).empty();) {
      for (FinishedFile& file : finished) {
        reporting_failure(file.code, reporter, [&] {
          output.write(file.file.path, file.file.bytes);
          reporter.saved(file.code, file.file.path);
        });
      }
    }
  });
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < jobs; ++i) {
    workers.emplace_back([&, writer = writers[i]] {
      for (std::vector<BatchCode> codes; !(codes = queue.pop_up_to(kAtATime)).empty();) {
        std::vector<FinishedFile> made;
        for (BatchCode& code : codes)
          make_for_writing(std::move(code), name, *writer, settings, reporter, made);
        for (FinishedFile& file : made) files.push(std::move(file));
      }
    });
  }
  std::exception_ptr source_error;
  try {
    while (std::optional<BatchCode> code = next()) queue.push(std::move(*code));
  } catch (...) {
    source_error = std::current_exception();
  }
  queue.close();
  workers.clear();  // joins: the codes handed out are made
  files.close();
  file_writer.join();  // and written
  if (source_error) std::rethrow_exception(source_error);
  return reporter.result();
}

}  // namespace zebrant
