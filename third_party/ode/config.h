/* Build configuration of our ODE archive, in place of the one configure
 * writes: Linux, single-threaded (no threading interface, no thread pool),
 * no trimesh, no collision module. */

#ifndef ODE_CONFIG_H
#define ODE_CONFIG_H

#if !defined(__linux__)
#error "this configuration is written for Linux"
#endif

#define HAVE_ALLOCA_H 1
#define HAVE_GETTIMEOFDAY 1
#define HAVE_INTTYPES_H 1
#define HAVE_MALLOC_H 1
#define HAVE_STDINT_H 1
#define HAVE_SYS_TIME_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1

#if defined(__x86_64__)
#define PENTIUM 1
#define X86_64_SYSTEM 1
#elif defined(__i386__)
#define PENTIUM 1
#endif

/* OU supplies the assert and memory customisations only; its namespace and
 * feature set come from the compiler command line, as OU's own sources need
 * them without this header. */
#define dOU_ENABLED 1

/* The game steps one world on one thread. */
#define dTHREADING_INTF_DISABLED 1

/* Left undefined on purpose: dATOMICS_ENABLED, dTLS_ENABLED,
 * dBUILTIN_THREADING_IMPL_ENABLED, dTRIMESH_ENABLED, dLIBCCD_ENABLED. */

#include <alloca.h>
#include <malloc.h>
#include <stdint.h>
#include <inttypes.h>

#include "typedefs.h"

#endif /* ODE_CONFIG_H */
