#include "symbology/batch.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "symbology/registry.hpp"
#include "symbology/verified_output.hpp"

namespace zebrant {

namespace {

// Codes handed from the reading thread to the workers. Bounded, so that the
// reader never runs far ahead of them and memory stays flat.
class CodeQueue {
 public:
  explicit CodeQueue(std::size_t capacity) : capacity_(capacity) {}

  void push(BatchCode code) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return codes_.size() < capacity_; });
    codes_.push_back(std::move(code));
    ready_.notify_one();
  }

  // No more codes will come; waiting workers end.
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  std::optional<BatchCode> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !codes_.empty() || closed_; });
    if (codes_.empty()) return std::nullopt;
    BatchCode code = std::move(codes_.front());
    codes_.pop_front();
    room_.notify_one();
    return code;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<BatchCode> codes_;
  std::size_t capacity_;
  bool closed_ = false;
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

// One code through to its file; its failure is reported, never thrown.
void make_and_report(const BatchCode& code, const BatchNamer& name, BaseWriter& writer,
                     const BatchSettings& settings, Reporter& reporter) {
  try {
    const std::string file = make_batch_file(code, name(code), writer, settings);
    reporter.saved(code, file);
  } catch (const std::exception& error) {
    reporter.failed(code, error.what());
  } catch (...) {
    reporter.failed(code, "Unexpected error.");
  }
}

}  // namespace

std::string make_batch_file(const BatchCode& code, const std::string& output, BaseWriter& writer,
                            const BatchSettings& settings) {
  // The symbol refers to the worker's writer without owning it.
  const std::shared_ptr<BaseWriter> borrowed(std::shared_ptr<BaseWriter>{}, &writer);
  if (settings.verify) {
    return generate_verified(settings.barcode, code.code, borrowed, output, settings.writer_options,
                             std::nullopt, settings.constructor_options);
  }
  const std::unique_ptr<Barcode> symbol =
      get_class(settings.barcode)(code.code, borrowed, settings.constructor_options);
  return symbol->save(output, settings.writer_options);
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
  CodeQueue queue(4 * static_cast<std::size_t>(jobs));
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < jobs; ++i) {
    workers.emplace_back([&, writer = writers[i]] {
      while (std::optional<BatchCode> code = queue.pop()) {
        make_and_report(*code, name, *writer, settings, reporter);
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
  workers.clear();  // joins: the codes handed out are finished
  if (source_error) std::rethrow_exception(source_error);
  return reporter.result();
}

}  // namespace zebrant
