// A module with thread-local data of its own, opened with dlopen by
// leak_check_test.cpp: like the GL driver and the compiler it loads, it gets
// a block for that data from malloc in each thread that first touches it.
extern "C" {

// Two words: the C library asks malloc for 16 bytes.
__thread void* tessavo_tls_slots[2];

void** tessavo_tls_slots_address() { return tessavo_tls_slots; }

}  // extern "C"
